#pragma once
// Terminal-information collector of the first vendor (libLinuxDataCollect.so): writes
// its terminal data into `buffer` (the caller provides 1024 bytes) and the number of
// bytes written into `length`. Returns 0 on success.
int CTP_GetSystemInfo(char* buffer, int& length);

#pragma once
// Terminal-information collector of the second vendor (libHsFutuSystemInfo.x64.so):
// writes its terminal data into `info` (the caller provides 1024 bytes) and its length
// in bytes into `*infoLength`; `extra` (512 bytes) and `*extraLength` receive
// supplementary data. Returns 0 on success.
int hundsun_getsysteminfo(char* info, int* infoLength, char* extra, int* extraLength);

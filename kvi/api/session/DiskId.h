#pragma once
// Serial number of the root disk, sent as "diskid" with the login. Probed once per
// process, and only when the process runs as root: the ATA identity, then the SCSI unit
// serial number page, then the outputs of hdparm, lshw and blkid; "ab123456" when all
// of them give nothing.
//
// The programs are run directly (no shell, fixed arguments, the device name checked)
// and their output is read from a pipe; nothing is written to the working directory.

#include <string>

namespace kvi {

std::string getDiskId();

// The device of the root file system without its trailing partition digits
// ("/dev/sda1" gives "/dev/sda"), from "/etc/mtab".
bool get_disk_name(std::string& name);
// The same from a mount table given as a file.
bool get_disk_name_from(const std::string& mountTable, std::string& name);

// Ways of reading the serial of `device`; each empties `serial` first and is true when
// it is not empty afterwards.
bool get_disk_serial_by_way_1(const std::string& device, std::string& serial);  // ATA identity
bool get_disk_serial_by_way_2(const std::string& device, std::string& serial);  // SCSI page 0x80
bool get_disk_serial_by_way_3(const std::string& device, std::string& serial);  // hdparm -i
bool get_disk_serial_by_way_4(std::string& serial);                             // lshw
bool get_disk_serial_by_way_5(std::string& serial);                             // blkid

// The serial in a command's output: the first line holding `key` with a value after it;
// the value starts after the key and any white space and ends before the first comma or
// at the line end, without trailing white space.
void get_serial(const char* file, const char* key, std::string& serial);
void get_serial_from_text(const std::string& text, const char* key, std::string& serial);
// `serial` = the bytes without leading white space and trailing white space and NULs;
// unchanged when nothing remains.
void trim_serial(const void* bytes, unsigned long length, std::string& serial);
// The value of the first attribute of the first blkid line of an ext, swap or xfs file
// system: the text between the first two double quotes of its second blank-separated
// field.
std::string first_filesystem_uuid(const std::string& blkidOutput);

// True for "/dev/" followed only by letters, digits and "/_.-".
bool is_safe_device_name(const std::string& device);

}  // namespace kvi

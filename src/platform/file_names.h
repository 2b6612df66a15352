// File-name helpers in place of the original platform's: folder, name, extension, existence.
#pragma once
#include <string>

// Folder part including its trailing separator ("" when there is none).
std::string Extract_file_folder(const std::string& path);
// Name part after the last separator.
std::string Extract_file_name(const std::string& path);
// The extension of the name part, with its dot ("" when none).
std::string Extract_file_ext(const std::string& path);
// The path with the extension of its name part replaced (ext includes the dot).
std::string Change_file_ext(const std::string& path, const std::string& ext);
bool File_exists(const std::string& path);
// Joins a folder and a name with one separator.
std::string Join_path(const std::string& folder, const std::string& name);
// Finds the file `name` in `folder`; a name with folders in it ("sub/lib.inc", "sub\lib.inc",
// "../x/y.inc", or an absolute path, for which `folder` does not count) is followed part by
// part, a slash or a backslash separating folders. Each part matches exactly first, then ignoring
// ASCII letter case; each folder on disk is searched once however many spellings reach it.
// Returns the path found (`folder` joined with the parts as they are spelt on disk, '/'
// between them), or "" when there is none.
std::string Find_file_ignoring_case(const std::string& folder, const std::string& name);
// The folder of the running program, with its trailing separator.
std::string Program_folder();
// ASCII upper case.
std::string Upper_case(std::string text);
// True when both paths name the same file in the same folder, the names compared without
// regard to ASCII letter case (so one that a file system ignoring case would take for the other).
bool Same_file_ignoring_case(const std::string& a, const std::string& b);
// True when both paths reach one existing file: the same file under another spelling, through
// a symbolic link or a hard link.
bool Same_file(const std::string& a, const std::string& b);
// Same_file, or Same_file_ignoring_case: a file the two names reach now or would both reach.
bool Names_the_same_file(const std::string& a, const std::string& b);

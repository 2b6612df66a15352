// Where the tests find the sources, the fixtures and the built compiler.
#pragma once
#include <string>

std::string Source_dir();
std::string Fixture_path(const std::string& relative);
std::string Dorvex_binary();
// A fresh, empty temporary folder for one test (removed by the caller or left in /tmp).
std::string Make_temp_dir(const std::string& tag);
// Writes text to a file exactly as given.
void Write_file(const std::string& path, const std::string& text);
std::string Read_file(const std::string& path);

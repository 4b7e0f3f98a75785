// Whole-file reads and writes for tests: fixtures, program outputs and the files a case prepares.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The file's bytes; empty when it cannot be read.
inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes text as the whole file; a file that cannot be written fails the test.
inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

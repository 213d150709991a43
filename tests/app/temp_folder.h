/*
 * Gives a test its own directory, made by mkdtemp under the system temporary path and removed with
 * its contents on destruction, and separately records the working directory to restore it on
 * destruction.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct temp_folder {
    std::filesystem::path path;

    temp_folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ferrowind-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        // Resolving symlinks makes the path compare equal to current_path() after changing into
        // it.
        path = std::filesystem::canonical(pattern);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    ~temp_folder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(path, ignored);
    }

    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path / name, std::ios::binary);
        out << bytes;
    }
};

// Restores the working directory that a test changes.
struct saved_directory {
    std::filesystem::path path = std::filesystem::current_path();
    ~saved_directory() { std::filesystem::current_path(path); }
};

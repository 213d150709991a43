#pragma once
// Runs the loopback test build of the program in a folder of its own, as a user would: the
// folder holds a link to the program, so the program's directory (database, settings,
// credentials) is that folder.
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

struct program_result {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

class program_folder {
public:
    // Creates the folder (emptied first) with the link to the program.
    program_folder(const std::string& name, const std::string& service_root);
    ~program_folder();

    const std::filesystem::path& path() const { return folder_; }
    void write(const std::string& name, const std::string& text) const;

    // Runs the program in the folder with these arguments and standard input.
    program_result run(const std::vector<std::string>& arguments,
                       const std::string& input = "") const;
    // Starts it and returns at once; finish() collects it.
    pid_t start(const std::vector<std::string>& arguments, const std::string& input = "") const;
    program_result finish(pid_t pid) const;

    std::string service_root;

private:
    std::filesystem::path folder_;
};

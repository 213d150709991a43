#pragma once
// Runs the built ferrowind from a folder of its own: argv[0] names the program there.
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct program_run {
    std::string output;
    int status = -1;
};

inline std::filesystem::path built_program() {
    return std::filesystem::path(KEST_BINARY_DIR) / "app" / "ferrowind";
}

// Links the program into folder, runs it with the arguments from working_directory,
// standard input read from stdin_file (or /dev/null), and collects standard output.
inline program_run run_ferrowind(const std::filesystem::path& folder,
                                 const std::vector<std::string>& arguments,
                                 const std::string& stdin_file = "/dev/null",
                                 const std::string& working_directory = "/") {
    const auto program = folder / "ferrowind";
    if (!std::filesystem::exists(program))
        std::filesystem::create_symlink(built_program(), program);
    int out_pipe[2];
    if (pipe(out_pipe) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(stdin_file.c_str(), O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        close(out_pipe[0]);
        if (chdir(working_directory.c_str()) != 0)
            _exit(127);
        std::vector<std::string> texts{program.string()};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    program_run run;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(out_pipe[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
    close(out_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

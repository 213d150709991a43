/*
 * Gives each test its own working folder under the build tree, holding a link to the loopback
 * build of the program, and runs the program there with posix_spawn. start() writes standard input
 * to a file, sends the child's three standard streams to files in the folder and replaces
 * FERROWIND_SERVICE_ROOT in the inherited environment. finish() waits for the child and reads
 * those files back. run() joins the two; calling them apart lets a test act on the child while it
 * is still running.
 */
#include "program_run.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so line endings and embedded bytes reach the result
// unchanged.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The process ID in the folder name keeps runs of the same test in different processes apart.
// Anything left under that name is removed first, which also lets create_symlink succeed.
program_folder::program_folder(const std::string& name, const std::string& root)
    : service_root(root), folder_(fs::path(KEST_BINARY_DIR) / "tests" / "app" / "runs" /
                                  (name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::create_symlink(FERROWIND_LOOPBACK, folder_ / "ferrowind");
}

program_folder::~program_folder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void program_folder::write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
}

pid_t program_folder::start(const std::vector<std::string>& arguments,
                            const std::string& input) const {
    // The input file is rewritten before each start, so the child reads only this run's input.
    write(".stdin", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, (folder_ / ".stdin").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder_ / ".stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ / ".stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv_text = {(folder_ / "ferrowind").string()};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    // argv points into the strings of argv_text, so argv_text must stay alive until posix_spawn
    // has used them.
    std::vector<char*> argv;
    for (std::string& argument : argv_text)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string item(*entry);
        // rfind at position 0 tests for a prefix. Dropping every inherited entry leaves the
        // service_root value appended below as the child's only one.
        if (item.rfind("FERROWIND_SERVICE_ROOT=", 0) != 0)
            env_text.push_back(item);
    }
    env_text.push_back("FERROWIND_SERVICE_ROOT=" + service_root);
    std::vector<char*> envp;
    for (std::string& item : env_text)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("could not start the program");
    return pid;
}

program_result program_folder::finish(pid_t pid) const {
    int status = 0;
    ::waitpid(pid, &status, 0);
    program_result result;
    // A child killed by a signal reports 128 plus the signal number, so SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The output files are read only after the child has exited, and each start truncates them, so
    // a result holds only the latest run's output.
    result.out = slurp(folder_ / ".stdout");
    result.err = slurp(folder_ / ".stderr");
    return result;
}

program_result program_folder::run(const std::vector<std::string>& arguments,
                                   const std::string& input) const {
    return finish(start(arguments, input));
}

/*
 * Chooses the command from the argument count and the first argument, and turns any exception that
 * escapes into a printed error and exit status 1. The fixed forms are tested first: --list alone,
 * then --info, --continue, --delete or --lookup with exactly one argument, then --caption with
 * four. Everything else is read as the upload form, whose options are taken from the front until
 * only video, title, tags and category remain. The usage text wraps the category list from
 * metadata_rules between two fixed blocks.
 */
#include "app/program.h"

#include "app/commands/commands.h"
#include "app/metadata_rules.h"
#include "kest/sql/exception.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr const char* usage_head[] = {
    "Usage:",
    "  ferrowind [options] <video> <title> <tags> <category id>",
    "  ferrowind [options] <video> <title> <tags> <category id> < <description file>",
    "  ferrowind --continue <continuation id>",
    "  ferrowind --info <continuation id>",
    "  ferrowind --delete <video>",
    "  ferrowind --caption <video> <title> <captions> <language>",
    "  ferrowind --list",
    "",
    "Tags: Use a comma seperated list.",
    "",
    "Categories:",
};

constexpr const char* usage_tail[] = {
    "",
    "Options:",
    "  -update     Update an already uploaded video's metadata.",
    "              When using this option, for video, specify a continuation id",
    "              or video URL.",
    "",
    "  -permission <perm options>",
    "              Permission options are passed as a series of letters and words",
    "              separated by a by a colon (\":\").",
    "              ",
    "              The following permissions are available (*denotes default):",
    "              access: *public unlisted restricted",
    "              embed: *allowed denied",
    "              ",
    "              They are denoted as follows:",
    "              a[p|u|r]",
    "              e[a|d]",
    "              ",
    "              Example: -permission \"au:ed\"",
    "              This would set the movie to unlisted and prevent embedding.",
    "",
    "Captions:",
    "  video       A continuation ID or video URL.",
    "  title       The title of the caption track.",
    "  captions    A file containing the captions in a standard subtitle format.",
    "  language    A two letter code (eg: en) specifying the language.",
    "  encoding    The character encoding used by the subtitle file (eg: UTF-8).",
};

// Status after printing the usage text, distinct from 1 for a failure.
constexpr int exit_usage = 2;

bool is(const char* argument, const char* word) {
    return std::strcmp(argument, word) == 0;
}

int dispatch(int argc, char** argv) {
    const kest::string program_path(argv[0] != nullptr ? argv[0] : "");
    if (argc == 2 && is(argv[1], "--list")) {
        run_list(program_path);
        return 0;
    }
    // Each of these switches takes exactly one argument. With any other count, the words fall
    // through and are read as the upload form instead.
    if (argc == 3) {
        const kest::string argument(argv[2]);
        if (is(argv[1], "--info")) {
            run_info(program_path, argument);
            return 0;
        }
        if (is(argv[1], "--continue")) {
            run_continue(program_path, argument);
            return 0;
        }
        if (is(argv[1], "--delete")) {
            run_delete(program_path, argument);
            return 0;
        }
        if (is(argv[1], "--lookup")) {
            run_lookup(program_path, argument);
            return 0;
        }
    }
    if (argc == 6 && is(argv[1], "--caption")) {
        run_caption(program_path, kest::string(argv[2]), kest::string(argv[3]),
                    kest::string(argv[4]), kest::string(argv[5]));
        return 0;
    }

    // The upload form: options first; the last four arguments are never taken for options.
    upload_arguments args;
    args.program_path = program_path;
    // remaining counts the program path plus the arguments not yet consumed, so 5 means exactly
    // the four positional ones are left. For example, argc 8 with "-permission au:ed -update"
    // drops to 6 and then to 5, and the video is argv[4].
    int remaining = argc;
    int first = 1;
    while (remaining > 5) {
        // The option takes the next argument. perms is reset to the defaults first, so a repeated
        // -permission replaces the earlier one rather than merging with it. A bad value throws out
        // to run_program, giving status 1.
        if (is(argv[first], "-permission")) {
            args.perms = permissions{};
            parse_permissions(kest::string(argv[first + 1]), *args.perms);
            first += 2;
            remaining -= 2;
        } else if (is(argv[first], "-update")) {
            args.update = true;
            first += 1;
            remaining -= 1;
        } else {
            print_usage(std::cout);
            return exit_usage;
        }
    }
    // remaining ends at 4 when -permission at six arguments swallows one positional argument. The
    // second test rejects "-permission" left in the video position, as happens when argc is
    // exactly 5.
    if (remaining != 5 || is(argv[first], "-permission")) {
        print_usage(std::cout);
        return exit_usage;
    }
    args.video = kest::string(argv[first]);
    args.title = kest::string(argv[first + 1]);
    args.tags = kest::string(argv[first + 2]);
    args.category = check_upload_arguments(args.title, args.tags, kest::string(argv[first + 3]));
    // With -update the video argument names an earlier upload (a continuation ID or video URL)
    // rather than a file.
    if (args.update)
        run_update(args);
    else
        run_upload(args);
    return 0;
}

} // namespace

void print_banner(std::ostream& out) {
    out << "Ferrowind v2.1\n\n" << std::flush;
}

// Builds the whole text first, so it goes out in one write and flush. Each category id that has a
// name is listed as "  id) name", and ids with no name are skipped.
void print_usage(std::ostream& out) {
    std::string text;
    for (const char* line : usage_head)
        text.append(line).append("\n");
    for (unsigned id = 0; id < category_count(); ++id)
        if (const char* name = category_name(id))
            text.append("  ").append(std::to_string(id)).append(") ").append(name).append("\n");
    for (const char* line : usage_tail)
        text.append(line).append("\n");
    text += "\n";
    out << text << std::flush;
}

// The banner comes before everything else, including the usage text and error reports.
int run_program(int argc, char** argv) {
    try {
        print_banner(std::cout);
        // Without argv[0] there is nothing to dispatch on, so this prints usage and returns status
        // 2.
        if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
            print_usage(std::cout);
            return exit_usage;
        }
        return dispatch(argc, argv);
    } catch (const kest::sql::exception& error) {
        std::cout << "\nRuntime error: " << error.what() << "\nIn query: \n"
                  << error.query() << "\n"
                  << std::flush;
    } catch (const std::exception& error) {
        std::cout << "\nRuntime error: " << error.what() << std::endl;
    } catch (...) {
        std::cout << "\nUnknown Error Occured" << std::endl;
    }
    // Every caught exception ends here.
    return 1;
}

/*
 * Leaves splitting the arguments to CLI11 and keeps the checking of option values here. Flags
 * write straight into the caller's bools while CLI11 parses; options are only recorded in values_,
 * and parse hands each given one to its Take afterwards, in the order of registration. Flags and
 * options must therefore be registered before parse, and the variables they write to must still
 * exist then.
 */
#include "engine/core/command_line.hpp"

#include <CLI/CLI.hpp>

#include "build_info.hpp"

namespace engine {

struct CommandLine::Value {
    CLI::Option* option;
    std::string missing;
    Take take;
};

CommandLine::CommandLine(std::string program, std::string summary)
    : program_(std::move(program)), app_(std::make_unique<CLI::App>(summary, program_)) {
    // Without a name this removes CLI11's built-in help flag, which would throw out of parse and
    // come back as Refused.
    app_->set_help_flag();
    // Whatever is not an option is reported in the program's own words, not CLI11's.
    app_->allow_extras();
    app_->get_formatter()->column_width(34);
    app_->add_flag("-h,--help", help_, "print this help and exit");
    app_->add_flag("--version", version_, "print the version and exit");
}

// Defined here because the header only declares Value and CLI::App, and destroying the members
// needs both complete.
CommandLine::~CommandLine() = default;

void CommandLine::flag(const std::string& name, bool& on, const std::string& help) {
    app_->add_flag(name, on, help);
}

void CommandLine::option(const std::string& name, const std::string& valueName,
                         const std::string& help, const std::string& missing, Take take) {
    // Zero or one value, so that a missing one reaches our own check and its line instead of
    // CLI11's; a value never starts with "--" unless written --opt=--value.
    CLI::Option* option = app_->add_option(name, help)
                              ->expected(0, 1)
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                              ->type_name(valueName);
    // app_ owns the CLI::Option; the entry only points to it.
    values_.push_back({option, missing, std::move(take)});
}

void CommandLine::text(const std::string& name, const std::string& valueName,
                       const std::string& help, const std::string& missing, std::string& out) {
    option(name, valueName, help, missing, [&out](const std::string& value) {
        out = value;
        return std::string();
    });
}

void CommandLine::footer(const std::string& text) {
    app_->footer(text);
}

CommandLine::Parsed CommandLine::parse(int argc, const char* const* argv,
                                       const std::string& unknown) {
    try {
        app_->parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return {Outcome::Refused, e.what()};
    }
    // Help wins over version, and both over unknown arguments and bad values.
    if (help_) return {Outcome::Help, {}};
    if (version_) return {Outcome::Version, {}};
    // Returns on the first pass, so only the first leftover argument is named.
    for (const std::string& extra : app_->remaining())
        return {Outcome::Refused, unknown + " " + extra};
    for (const Value& value : values_) {
        if (value.option->count() == 0) continue;
        const std::vector<std::string>& given = value.option->results();
        // For `--opt a --opt b` take sees only b.
        const std::string last = given.empty() ? std::string() : given.back();
        const std::string error = last.empty() ? value.missing : value.take(last);
        // The first refusal ends the loop, but values taken before it stay written.
        if (!error.empty()) return {Outcome::Refused, error};
    }
    return {Outcome::Run, {}};
}

std::string CommandLine::help() const {
    return app_->help();
}

// A name without a space is kept whole, since find then gives npos.
std::string CommandLine::version() const {
    // "maze-artgen --ads" is maze-artgen's.
    return versionLine(program_.substr(0, program_.find(' ')));
}

std::string versionLine(const std::string& program) {
    return program + " " + build_info::kVersion + ", revision " + build_info::kRevision;
}

}  // namespace engine

#pragma once
// One command-line style for every program of the game: flags and options with one value
// (`--opt value` or `--opt=value`, the last one given counts), --help and --version. Each value
// goes through its own check, which says in one line what is wrong; the program prints that line
// and exits with status 2.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace engine {

class CommandLine {
  public:
    // `program` as its messages name it; `summary` heads --help.
    CommandLine(std::string program, std::string summary);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Takes a value, or answers why it cannot: the whole error line, empty when it is taken.
    using Take = std::function<std::string(const std::string& value)>;

    void flag(const std::string& name, bool& on, const std::string& help);
    // `missing` is the error line when the option comes without a value or with an empty one.
    void option(const std::string& name, const std::string& valueName, const std::string& help,
                const std::string& missing, Take take);
    // An option whose value is kept as given.
    void text(const std::string& name, const std::string& valueName, const std::string& help,
              const std::string& missing, std::string& out);
    // A line of --help after the options (other ways to call the program, notes).
    void footer(const std::string& text);

    enum class Outcome { Run, Help, Version, Refused };
    struct Parsed {
        Outcome outcome = Outcome::Run;
        std::string error;  // Refused: the line saying what is wrong
    };
    // Reads the arguments after argv[0]; `unknown` begins the line for an argument that is no
    // option of the program ("unknown option --x").
    Parsed parse(int argc, const char* const* argv, const std::string& unknown = "unknown option");

    std::string help() const;
    // "PROGRAM VERSION, revision REVISION".
    std::string version() const;

  private:
    struct Value;
    std::string program_;
    std::unique_ptr<CLI::App> app_;
    std::vector<Value> values_;
    bool help_ = false, version_ = false;
};

// The version line of `program`, as --version prints it.
std::string versionLine(const std::string& program);

}  // namespace engine

#include "engine/json/json_document.hpp"

#include <exception>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;
using Members = Json::object_t::Container;

// Builds the tree from the parser's events. nlohmann's own tree builder inserts object members
// through ordered_map, which searches every earlier key on each insert: an object of 100,000
// members took 18 s. Here members are appended directly and repeated keys are found through a
// hash index once an object grows past a few members. Nesting is counted on the way down, so a
// deep document stops at the limit instead of being built first.
class TreeBuilder {
  public:
    TreeBuilder(Json& root, std::size_t maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
    bool string(Json::string_t& value) { return put(std::move(value)); }
    bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        Frame& frame = frames_.back();
        Members& members = *frame.node->get_ptr<Json::object_t*>();
        if (frame.index) {
            auto found = frame.index->find(name);
            if (found != frame.index->end()) {
                frame.pending = found->second;
                return true;
            }
            frame.index->emplace(name, members.size());
        } else {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    frame.pending = i;
                    return true;
                }
            }
            if (members.size() + 1 > kLinearSearchMembers) {
                frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                for (std::size_t i = 0; i < members.size(); ++i)
                    frame.index->emplace(members[i].first, i);
                frame.index->emplace(name, members.size());
            }
        }
        frame.pending = members.size();
        members.emplace_back(std::move(name), nullptr);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> from "parse".
        std::string_view what = e.what();
        if (auto end = what.find("] "); !what.empty() && what.front() == '[' && end != what.npos) {
            what.remove_prefix(end + 2);
        }
        return fail(std::string(what));
    }

    const std::string& error() const { return error_; }

  private:
    static constexpr std::size_t kLinearSearchMembers = 16;

    struct Frame {
        Json* node;
        std::size_t pending = 0;  // objects: the member the next value goes to
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    // Where the next value goes. A pointer into a parent stays valid while its children are being
    // built, because a parent only grows when it is the innermost open container.
    Json& slot() {
        if (frames_.empty()) return root_;
        Frame& frame = frames_.back();
        if (auto* array = frame.node->get_ptr<Json::array_t*>()) return array->emplace_back();
        Members& members = *frame.node->get_ptr<Json::object_t*>();
        return members[frame.pending].second;
    }

    template <typename T>
    bool put(T&& value) {
        slot() = std::forward<T>(value);
        return true;
    }

    bool open(Json::value_t type) {
        if (frames_.size() >= maxDepth_) {
            return fail("nesting deeper than " + std::to_string(maxDepth_) + " levels");
        }
        Json& node = slot();
        node = Json(type);
        frames_.push_back(Frame{&node, 0, nullptr});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    Json& root_;
    std::size_t maxDepth_;
    std::vector<Frame> frames_;
    std::string error_;
};

}  // namespace

JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonDocument JsonDocument::parse(std::string_view text, const JsonLimits& limits) {
    JsonDocument document;
    if (text.size() > limits.maxBytes) {
        document.error_ = "document of " + std::to_string(text.size()) +
                          " bytes is larger than the limit of " + std::to_string(limits.maxBytes);
        return document;
    }
    // The parser underneath takes a NUL byte for the end of the text, so whatever follows one
    // after a complete value would be ignored. JSON has no raw NUL anywhere (in a string it must
    // be escaped), so the whole text is refused instead.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        document.error_ = "NUL byte at offset " + std::to_string(nul) + "; JSON text holds none";
        return document;
    }
    try {
        auto root = std::make_unique<Json>();
        TreeBuilder builder(*root, limits.maxDepth);
        const bool accepted = Json::sax_parse(text.begin(), text.end(), &builder,
                                              Json::input_format_t::json, /*strict=*/true,
                                              /*ignore_comments=*/false);
        if (accepted) {
            document.root_ = std::move(root);
        } else {
            document.error_ = builder.error().empty() ? "rejected" : builder.error();
        }
    } catch (const std::exception& e) {
        document.error_ = std::string("parse failed: ") + e.what();
    } catch (...) {
        document.error_ = "parse failed";
    }
    return document;
}

}  // namespace engine

#pragma once
// The fields of a form a browser posts: application/x-www-form-urlencoded ("name=value&...",
// "+" a space, %XX escapes) or multipart/form-data (parts, each with a Content-Disposition that
// names its field and, for a file, the file's name as the browser sent it, and the part's bytes
// as they came). Nothing here decides what a file name may be: it is kept as sent, for the route
// to refuse what it does not take.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adserver/http/request.hpp"
#include "engine/core/result.hpp"

namespace adserver {

struct FormFile {
    std::string field;     // the form field it was chosen in
    std::string fileName;  // as the browser sent it; may be anything
    std::string contentType;
    std::string bytes;
};

class Form {
  public:
    // Parts (fields and files) a form may hold, and the longest head of a part.
    static constexpr std::size_t kMostParts = 256;
    static constexpr std::size_t kMostPartHead = 2048;

    // The request's form, by its Content-Type; why it cannot be read (an unknown type, a
    // multipart body without its boundary or its end, too many parts).
    static engine::Result<Form> parse(const Request& request);
    static engine::Result<Form> parse(std::string_view contentType, std::string_view body);

    // The first value of field `name`, or "" when there is none.
    std::string value(std::string_view name) const;
    bool has(std::string_view name) const;
    // Every field, in the order the form sent them.
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    // Files, in the order they came; a file input left empty sends none.
    const std::vector<FormFile>& files() const { return files_; }

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
    std::vector<FormFile> files_;
};

}  // namespace adserver

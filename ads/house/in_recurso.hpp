#pragma once
// A house-ad resource: one web page of one kind. Texts read from a JSON null are none (absent),
// which is not the same as "".

#include <optional>
#include <string>

namespace ads {

using OptionalText = std::optional<std::string>;

class InRecurso {
  public:
    InRecurso(OptionalText id, OptionalText url, OptionalText tipo, OptionalText plataforma)
        : id(std::move(id)),
          url(std::move(url)),
          tipo(std::move(tipo)),
          plataforma(std::move(plataforma)) {}

    // Goes back to the server in the tracking parameters.
    OptionalText id;
    // An absolute address beginning with "http", or the file name of a page packaged with the app.
    OptionalText url;
    // "Banner", "Interstitial", "Nativo" or "Incentivado", compared exactly.
    OptionalText tipo;
    // What the resource was made for; kept, never read.
    OptionalText plataforma;

    friend bool operator==(const InRecurso&, const InRecurso&) = default;
};

}  // namespace ads

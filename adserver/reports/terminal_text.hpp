#pragma once
// Text shown on an operator's terminal (the --report table) that came from clients or from the
// catalogue. It is made safe first: a control character could move the cursor or change colours,
// and a bidirectional override (U+202E and its kin) would reorder the rest of the line, so a
// campaign could show under another's name or numbers. Then it is measured by the columns a
// terminal gives it, so a table lines up whatever the script: a wide character takes two
// columns, a combining mark none.

#include <cstddef>
#include <string>
#include <string_view>

namespace adserver {

// `text` with every control character (C0, DEL, C1), bidirectional embedding, override, isolate
// and mark, and every byte that is not part of well-formed UTF-8 replaced by "?".
std::string terminalSafe(std::string_view text);

// The columns a terminal gives to `text`, which terminalSafe has made safe.
std::size_t terminalColumns(std::string_view text);

}  // namespace adserver

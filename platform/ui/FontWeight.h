#pragma once

namespace epoch {

// The two weights of the interface's one font family: body text in regular;
// titles, buttons and numbers in bold.
enum class FontWeight { Regular, Bold };

}  // namespace epoch

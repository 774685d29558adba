#pragma once

namespace combinations {

// Which way a search goes through the listing's text.
enum class SearchDirection { Forward, Backward };

} // namespace combinations

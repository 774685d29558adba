#pragma once

namespace combinations {

// The cores this process may run on: `taskset -c 0` gives one, whatever the machine has.
// At least 1.
unsigned UsableCores() noexcept;

} // namespace combinations

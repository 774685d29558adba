#pragma once

namespace combinations {

// Makes screen readers meet our controls as what they are (once per process; each control
// that needs it calls this): a TForm as a window, so that its
// title, with a run's progress in it, is a window's name, with its ReaderProgress objects
// among its children as progress bars, and a TPanel as a pane.
void InstallAccessibility();

} // namespace combinations

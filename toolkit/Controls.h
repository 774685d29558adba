#pragma once

#include <QFrame>
#include <QPushButton>
#include <QWidget>

namespace combinations {

// The plain controls the window is built from.

// A top-level window. Screen readers meet it as a window, its ReaderProgress objects among its
// children as progress bars.
class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr);
};

// A raised panel with a one-pixel bevel and no caption; a pane to screen readers.
class TPanel : public QFrame {
public:
    explicit TPanel(QWidget* parent = nullptr);
};

class TButton : public QPushButton {
public:
    explicit TButton(QWidget* parent = nullptr) : QPushButton(parent) {}
    explicit TButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {}
};

} // namespace combinations

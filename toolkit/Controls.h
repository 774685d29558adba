#pragma once

#include "toolkit/Accessibility.h"

#include <QFrame>
#include <QPushButton>
#include <QWidget>

namespace combinations {

// The plain controls the window is built from.

// A top-level window.
class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr) : QWidget(parent, Qt::Window)
    {
        InstallAccessibility();
    }
};

// A raised panel with a one-pixel bevel and no caption.
class TPanel : public QFrame {
public:
    explicit TPanel(QWidget* parent = nullptr) : QFrame(parent)
    {
        InstallAccessibility();
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    }
};

class TButton : public QPushButton {
public:
    explicit TButton(QWidget* parent = nullptr) : QPushButton(parent) {}
    explicit TButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {}
};

} // namespace combinations

#pragma once

#include <QString>
#include <stdexcept>

namespace combinations {

// The failure the toolkit reports: a message for the user, shown by
// TApplication::ShowException. what() holds the message in UTF-8.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message);
    QString Message() const { return QString::fromUtf8(what()); }
};

} // namespace combinations

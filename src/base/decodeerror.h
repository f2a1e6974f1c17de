#pragma once

#include <QString>
#include <stdexcept>

// Raised by every decoder of wire data. The receiving layer catches it and drops the message.
class DecodeError : public std::runtime_error
{
public:
    explicit DecodeError(const char *text) : std::runtime_error(text) {}
    explicit DecodeError(const QString &text) : std::runtime_error(text.toStdString()) {}

    QString text() const { return QString::fromUtf8(what()); }
};

#pragma once

#include <QObject>

// Enter and Return on a focused button do what Space does: press it on the way down and
// click it on the way up. The stock controls take only Space, while a keyboard user expects
// both; text fields and lists keep their own Enter.
class ReturnPressesButtons : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

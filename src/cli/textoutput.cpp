#include "textoutput.h"

#include <QJsonArray>

namespace {

QString scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 12);
    case QJsonValue::String:
        return value.toString();
    default:
        return QStringLiteral("-");
    }
}

bool holdsObjects(const QJsonArray &array)
{
    for (const QJsonValue &value : array) {
        if (value.isObject() || value.isArray())
            return true;
    }
    return false;
}

void addLines(const QString &path, const QJsonValue &value, QStringList &out)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            addLines(path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key(), it.value(), out);
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (holdsObjects(array)) {
            for (qsizetype i = 0; i < array.size(); ++i)
                addLines(path + QStringLiteral("[%1]").arg(i), array.at(i), out);
            return;
        }
        QStringList items;
        for (const QJsonValue &item : array)
            items << scalarText(item);
        out << path + QStringLiteral(": [") + items.join(QStringLiteral(", ")) + QLatin1Char(']');
        return;
    }
    out << path + QStringLiteral(": ") + scalarText(value);
}

} // namespace

QStringList textLines(const QJsonObject &object)
{
    QStringList out;
    addLines(QString(), object, out);
    return out;
}

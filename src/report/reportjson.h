#pragma once

#include "report/reportcontent.h"

#include <QJsonObject>

// The report as one JSON object: {"title", "madeAt" (ISO 8601 with offset), "demo", "picture",
// "sections": [{"title", "rows": [{"label", "value"}]}], "note"}.
QJsonObject reportJson(const Report &report);

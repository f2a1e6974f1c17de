#pragma once

#include "report/reportcontent.h"

#include <QString>
#include <optional>

class QIODevice;

// Draws the report as an A4 PDF on device. Needs a running QGuiApplication (fonts).
void writeReportPdf(const Report &report, QIODevice &device);

// Writes the PDF to pdfPath and, when jsonPath is not empty, the JSON beside it. Each file is
// written to a temporary file next to its target and renamed over it only when complete, so a
// failed write leaves any earlier file whole. Returns the message for the technician when a
// write failed ("Could not write the report to /x/y.pdf: No space left on device").
std::optional<QString> saveReport(const Report &report, const QString &pdfPath, const QString &jsonPath = {});

// "report.pdf" -> "report.json": the JSON file that goes beside a PDF.
QString jsonPathBeside(const QString &pdfPath);

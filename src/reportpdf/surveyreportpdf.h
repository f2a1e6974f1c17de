#pragma once

// The line survey report: an A4 landscape PDF with the line, the round's date and technician,
// the baseline it is compared with, the plot of the chosen quantities against the distance from
// the head end (the limits as a band, the baseline round beside this one), the table of rows
// with each value's change since the baseline and its marks, the notes and a sign-off line.

#include "logbook/surveyrows.h"

#include <QString>
#include <optional>

class QIODevice;

// Draws the report on device. Needs a running QGuiApplication (fonts).
void writeSurveyReportPdf(const SurveyReport &report, QIODevice &device);

// Writes the PDF to pdfPath and, when given, the rows as CSV and JSON; each file to a temporary
// file beside it, renamed over the target only when complete. The message for the technician
// when a write failed ("Could not write the survey report to /x/y.pdf: No space left on device").
std::optional<QString> writeSurveyReportPdf(const SurveyReport &report, const QString &pdfPath);
std::optional<QString> saveSurveyReport(const SurveyReport &report, const QString &pdfPath, const QString &csvPath = {},
                                        const QString &jsonPath = {});

// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/PartFactsFile.h"

#include <QDir>
#include <QMessageBox>
#include <QStringList>
#include <memory>

#include "store/PartFacts.h"
#include "widgets/HelpRequest.h"

namespace {
// Holds the one facts object the program shares. The pointer is null until PartFacts makes the
// object, and PartFacts replaces it when the path changes.
std::unique_ptr<TPartFacts>& Current()
{
    static std::unique_ptr<TPartFacts> facts;
    return facts;
}
// The facts object and the reading of it that have been reported.
const TPartFacts* reported = nullptr;
uint64_t reportedReading = 0;

// The message's list of skipped lines stops here: a damaged file can have
// thousands, and the first ones tell what happened.
constexpr size_t MaxListedLines = 10;
} // namespace

// Follows the current folder: a different path gives a new object, and the old one is destroyed
// with its rows. A reference got here must therefore not be kept across a change of folder. The
// file is not read here; ReportPartFactsLoad does that.
TPartFacts& PartFacts()
{
    std::unique_ptr<TPartFacts>& facts = Current();
    // Asked at every record shown: the folder is compared before any path is made.
    static QString folder;
    const QString now = QDir::currentPath();
    if (!facts || now != folder) {
        folder = now;
        const std::string path =
            QDir(now).absoluteFilePath(QString::fromLatin1(PartFactsFileName)).toStdString();
        // A changed folder text can still lead to the same path, and then the object stays.
        if (!facts || facts->Path() != path)
            facts = std::make_unique<TPartFacts>(path);
    }
    return *facts;
}

TPartFacts& ReportPartFactsLoad(QWidget* parent)
{
    TPartFacts& facts = PartFacts();
    if (!facts.Loaded())
        facts.Load();
    // Each reading is reported once. Another object or a higher count of readings makes the report
    // due again.
    if (reported == &facts && reportedReading == facts.Readings())
        return facts;
    // Noted before the message is shown: its exec runs an event loop, and a call coming from there
    // must not open a second message.
    reported = &facts;
    reportedReading = facts.Readings();
    const TSideTableReport& report = facts.LoadReport();
    if (report.Complete())
        return facts;
    const QString file = QString::fromStdString(facts.Path());
    QString text;
    // Rows present despite a file error come from an earlier reading, which is why this case is
    // told apart from the next.
    if (!report.FileError.empty() && !facts.Rows().empty()) {
        // Read before, then replaced by what cannot be read: the rows read stay.
        text = QObject::tr("The part facts file %1 could not be read again: %2.\n\nThe "
                           "locations, minimums and datasheet links read before stay shown; "
                           "changes to them cannot be saved until the file can be read.")
                   .arg(file, QString::fromStdString(report.FileError));
    } else if (!report.FileError.empty()) {
        text = QObject::tr("The part facts file %1 could not be read: %2.\n\nLocations, minimums "
                           "and datasheet links are not shown until it can be read.")
                   .arg(file, QString::fromStdString(report.FileError));
    } else {
        QStringList lines;
        // With 25 skipped lines, the first 10 are listed, followed by "and 15 more lines".
        for (size_t i = 0; i < report.Skipped.size() && i < MaxListedLines; ++i) {
            const TCsvProblem& problem = report.Skipped[i];
            // The reason is filled in last for both forms, as arg replaces the lowest place marker
            // left: %2 without a column, %3 with one.
            lines << (problem.Column.empty() ? QObject::tr("line %1: %2").arg(problem.Line)
                                             : QObject::tr("line %1, column %2: %3")
                                                   .arg(problem.Line)
                                                   .arg(QString::fromStdString(problem.Column)))
                         .arg(QString::fromStdString(problem.Reason));
        }
        if (report.Skipped.size() > MaxListedLines)
            lines << QObject::tr("and %1 more lines").arg(report.Skipped.size() - MaxListedLines);
        text = QObject::tr("Some lines of the part facts file %1 could not be read and are not "
                           "used:\n%2\n\nThe file as it is now is kept as a backup before it is "
                           "next saved.")
                   .arg(file, lines.join(QLatin1Char('\n')));
    }
    QMessageBox box(QMessageBox::Warning, QObject::tr("Part facts"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("PartFactsProblems"));
    SetHelpTopic(&box, QStringLiteral("idPartFacts"));
    box.exec();
    return facts;
}

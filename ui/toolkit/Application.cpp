#include "toolkit/Application.h"

#include "toolkit/Controls.h"

#include <QMessageBox>

#include <exception>

namespace viltar::toolkit {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, ToQString(ApplicationTitle), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setFont(WindowFont());
    box.exec();
}

} // namespace

void ReportCurrentException() noexcept
{
    try {
        QString message;
        try {
            throw;
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        } catch (...) {
            message = QStringLiteral("Непредвиденная ошибка");
        }
        ShowBox(QMessageBox::Critical, message);
    } catch (...) {
        // The report itself failed (no memory for the box): the program still goes on.
    }
}

void ShowMessage(const QString& text)
{
    ShowBox(QMessageBox::NoIcon, text);
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setFont(WindowFont());
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

} // namespace viltar::toolkit

#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace viltar {

class TForm1;

// The report's progress window: one smooth bar from 0 to 100 and, under it, what the run waits
// for.
class TForm9 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm9(TForm1& mainWindow);

    // Shows the window (not modal) centred over the main window with the bar at 0, and waits
    // until it is on screen and painted: the run blocks the event loop from here on.
    void Start();
    // The line under the bar; painted at once.
    void ShowStatus(const QString& text);
    // Moves the bar on by the given steps and repaints it at once: the report runs without
    // returning to the event loop.
    void Advance(int by);
    int Position() const;
    // Delivers the input that waited during the run (a second click on "Отчёт в Word" finds the
    // run still going and does nothing), then hides the window.
    void Finish();

private:
    void RepaintNow();

    TForm1& mainWindow_;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label1 = nullptr;
};

} // namespace viltar

#pragma once

#include <QWidget>

class QProgressBar;

namespace viltar {

class TForm1;

// The report's progress window: one smooth bar from 0 to 100.
class TForm9 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm9(TForm1& mainWindow);

    // Shows the window (not modal) centred over the main window with the bar at 0.
    void Start();
    // Moves the bar on by the given steps and repaints it at once: the report runs without
    // returning to the event loop.
    void Advance(int by);
    int Position() const;
    // Hides the window; the run is over.
    void Finish();

private:
    void RepaintNow();

    TForm1& mainWindow_;
    QProgressBar* ProgressBar1 = nullptr;
};

} // namespace viltar

#pragma once
// The picture that asks the operator to swipe: a member card sliding through a reader's slot,
// drawn here frame by frame, so the swipe window needs no animation file.
#include <QWidget>

class QTimer;

class SwipeAnimation : public QWidget {
public:
    explicit SwipeAnimation(QWidget *parent = nullptr);
    // Starts and stops the movement; the picture stands on its first frame when stopped.
    void play();
    void stop();
    bool playing() const;
    // The frame shown now, 0 to frame_count - 1.
    int frame() const { return frame_; }
    static constexpr int frame_count = 24;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTimer *timer_;
    int frame_ = 0;
};

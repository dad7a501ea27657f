// The mouse buttons pressed on a widget whose releases it has not seen yet.
//
// A release can be lost: a modal window that opens while a button is held
// takes the mouse, and the release goes to it. The widget then stands in for
// the release at once (releaseLost), so that no drag or pushed button stays
// held, and the real release, should it still arrive later, is not taken for
// a second one (release).
#pragma once

#include <Qt>

class THeldButtons {
public:
    void press(Qt::MouseButton b)
    {
        m_held |= b;
        m_releasedEarly &= ~Qt::MouseButtons(b);
    }

    // True for a real release; false for the late release of a button whose
    // release has already been stood in for.
    bool release(Qt::MouseButton b)
    {
        if (m_releasedEarly & b) {
            m_releasedEarly &= ~Qt::MouseButtons(b);
            return false;
        }
        m_held &= ~Qt::MouseButtons(b);
        return true;
    }

    // Calls standIn(b) for every button held here that is not in `stillHeld`.
    // Each button is marked released before its call, so a call that opens a
    // modal window (and so comes back here) releases nothing twice.
    template <typename StandIn>
    void releaseLost(Qt::MouseButtons stillHeld, StandIn standIn)
    {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton,
                                  Qt::ForwardButton}) {
            if ((m_held & b) && !(stillHeld & b)) {
                m_held &= ~Qt::MouseButtons(b);
                m_releasedEarly |= b;
                standIn(b);
            }
        }
        m_held &= stillHeld;
    }

private:
    Qt::MouseButtons m_held;          // pressed here, release not yet seen
    Qt::MouseButtons m_releasedEarly; // stood in for, real release not yet seen
};

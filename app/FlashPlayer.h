#pragma once
#include <memory>
#include <string>

#include "app/ShockwaveFlash.h"

// Holds the movie control and whether it holds a movie. The control window
// object is created with the holder and handed to a layout cell, which owns it
// from then on.
class CFlashPlayer {
public:
    CFlashPlayer() : m_ownedControl(std::make_unique<CShockwaveFlash>()), m_pControl(m_ownedControl.get()) {}

    // Loads the file into the control, paused; the engine's result says why it did not load.
    movie::LoadResult OpenMovie(const std::wstring& path);

    CShockwaveFlash& Control() const { return *m_pControl; }
    // Gives the control object to its new owner (a layout cell).
    CShockwaveFlash* ReleaseControl() { return m_ownedControl.release(); }

    bool bLoaded = false;

private:
    std::unique_ptr<CShockwaveFlash> m_ownedControl;
    CShockwaveFlash* m_pControl;
};

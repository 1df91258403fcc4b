#include "app/FlashPlayer.h"

movie::LoadResult CFlashPlayer::OpenMovie(const std::wstring& path)
{
    const movie::LoadResult result = m_pControl->LoadMovie(0, path);
    if (result == movie::LoadResult::Ok)
        m_pControl->Stop();
    // A file that could not be read left the current movie in the control; one that was not
    // a movie left the control empty.
    bLoaded = m_pControl->HasMovie();
    return result;
}

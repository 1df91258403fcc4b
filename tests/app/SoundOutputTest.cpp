/*
 * Tests MP3 decoding through the audio compression manager and sound playback in the movie
 * control. The decoder tests read an MP3 tone fixture and check the PCM length and the tone's
 * pitch and loudness. They also check that the static counter of open decoder streams returns to
 * zero. The control test builds a movie with an ADPCM stream and an MP3 event sound, and loads it
 * several times. It checks that frames still advance at the movie's rate, that the device and
 * stream counters fall to zero, and that no error box was shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "SwfSoundWriter.h"
#include "SwfWriter.h"
#include "app/AcmMp3Decoder.h"
#include "app/ShockwaveFlash.h"
#include "app/AudioOutput.h"
#include "movie/sound/Mp3Frames.h"
#include "movie/sound/SoundDecoder.h"
#include "support/ErrorBoxRecorder.h"
#include "support/MessagePump.h"
#include "support/TempFiles.h"

namespace {

// A missing file gives an empty vector, which callers check before use.
std::vector<uint8_t> ReadFixture(const char* name)
{
    std::ifstream in(std::string(MOVIE_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AcmMp3Decoder, TurnsTheFixtureIntoPcmOfItsLength)
{
    // 21 frames of 1152 samples: half a second of a 440 Hz tone, 44.1 kHz mono.
    const std::vector<uint8_t> mp3 = ReadFixture("tone-44k-mono.mp3");
    ASSERT_FALSE(mp3.empty());
    {
        auto decoder = CAcmMp3Decoder::Create(44100, 1);
        // Create returns null where no MP3 codec is installed, and the test stops there.
        ASSERT_NE(decoder, nullptr) << "no MP3 codec in the audio compression manager";
        EXPECT_EQ(CAcmMp3Decoder::LiveStreams(), 1);
        std::vector<int16_t> pcm;
        // Two calls, split on a frame boundary, as stream blocks arrive.
        const size_t split = static_cast<size_t>(movie::findMp3Frames(mp3, 100)[5].bytes.data() - mp3.data());
        decoder->decode(std::span(mp3).first(split), pcm);
        decoder->decode(std::span(mp3).subspan(split), pcm);
        // The codec may hold back up to a frame for its own delay.
        EXPECT_LE(pcm.size(), 21u * 1152);
        EXPECT_GE(pcm.size(), 20u * 1152);
        // The tone is there: about 440 rising zero crossings a second in the middle part.
        int crossings = 0;
        double energy = 0;
        // From 0.1 s (sample 4410) for a quarter second (11025 samples): 440 Hz × 0.25 s gives
        // about 110 rising crossings. Starting above 0 keeps i - 1 valid.
        for (size_t i = 4410; i < 4410 + 11025 && i < pcm.size(); ++i) {
            crossings += pcm[i - 1] < 0 && pcm[i] >= 0;
            energy += double(pcm[i]) * pcm[i];
        }
        EXPECT_NEAR(crossings, 110, 3);
        // The RMS over the same window must be above 5000, so the tone is loud, not just present.
        EXPECT_GT(std::sqrt(energy / 11025), 5000);
    }
    EXPECT_EQ(CAcmMp3Decoder::LiveStreams(), 0);
}

TEST(AcmMp3Decoder, ServesTheCoreSoundDecoder)
{
    const std::vector<uint8_t> mp3 = ReadFixture("tone-44k-mono.mp3");
    const movie::SoundFormat format{movie::SoundCodec::Mp3, 44100, true, false};
    movie::Pcm pcm;
    // The decoder gets the factory and opens its stream through it. Asking for 22050 frames at
    // 44100 Hz is half a second, which must come back exactly.
    movie::SoundDecoder(format, &CAcmMp3Decoder::Create).decode(mp3, 22050, pcm);
    EXPECT_EQ(pcm.frames(), 22050u);
    EXPECT_EQ(pcm.rate, 44100);
    // The temporary decoder is gone at the end of its statement, so its stream must already be
    // closed.
    EXPECT_EQ(CAcmMp3Decoder::LiveStreams(), 0);
}

// Eighty frames at 20 per second with an ADPCM stream block on each and an MP3 event sound.
std::wstring WriteSoundMovie(const TempDir& dir)
{
    swf::Movie movie(100, 100, 20);
    movie.background(swf::Color{0, 0, 255});
    const swf::SoundFormat mp3{swf::SoundCodec::Mp3, swf::SoundRate::k44, true, false};
    movie.tag(swf::kDefineSound, swf::defineSoundBody(1, mp3, 22050, swf::mp3SoundData(0, ReadFixture("tone-44k-mono.mp3"))));
    const swf::SoundFormat adpcm{swf::SoundCodec::Adpcm, swf::SoundRate::k22, true, false};
    // 1102 samples per block is about one frame's worth at 22 kHz and 20 frames a second (22050 /
    // 20 = 1102.5).
    movie.tag(swf::kSoundStreamHead2, swf::streamHeadBody(adpcm, 1102));
    movie.tag(swf::kStartSound, swf::startSoundBody(1, {}));
    std::vector<int16_t> wave(1102);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<int16_t>(8000 * std::sin(i * 0.1));
    for (int frame = 0; frame < 80; ++frame)
        movie.tag(swf::kSoundStreamBlock, swf::encodeAdpcm(wave, 1, 4)).showFrame();
    const swf::Bytes bytes = movie.finish();
    const std::wstring path = dir.File(L"sound.swf");
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

TEST(SoundMovieControl, PlaysOnWithoutASoundDeviceAndLeavesNothingOpen)
{
    TempDir dir;
    const std::wstring path = WriteSoundMovie(dir);
    // Records any error box shown while the control runs, so a missing device must fail silently.
    ErrorBoxRecorder boxes;
    {
        ASSERT_TRUE(CShockwaveFlash::RegisterWindowClass());
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
        CShockwaveFlash control;
        ASSERT_TRUE(control.Create(nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, parent.GetHwnd(), 1));
        // Each load replaces the previous movie and restarts it. After 300 ms about 6 frames have
        // passed, checked between 3 and 9.
        for (int cycle = 0; cycle < 3; ++cycle) {
            control.LoadMovie(0, path);
            EXPECT_EQ(control.TotalFrames(), 80);
            PumpMessagesFor(300);
            // 20 frames per second, by the sound's clock or the wall clock.
            EXPECT_GE(control.CurrentFrame(), 3);
            EXPECT_LE(control.CurrentFrame(), 9);
        }
        control.StopPlay();
        const long paused = control.CurrentFrame();
        PumpMessagesFor(150);
        EXPECT_EQ(control.CurrentFrame(), paused);
        // Jumping to frame 40 and then playing must continue from there, with sound or without.
        control.GotoFrame(40);
        control.Play();
        PumpMessagesFor(200);
        EXPECT_GT(control.CurrentFrame(), 40);
        // While running, at most one output device may be open.
        EXPECT_LE(CAudioOutput::LiveDevices(), 1);
    }
    // Destroying the control must close every audio device and decoder stream.
    EXPECT_EQ(CAudioOutput::LiveDevices(), 0);
    EXPECT_EQ(CAcmMp3Decoder::LiveStreams(), 0);
    EXPECT_TRUE(boxes.Texts().empty());
}

}

#pragma once
// What the sound server says of the devices parlex uses: the volume of its default sink (the
// speaker) and default source (the microphone), and every device that appears or goes. The
// server is watched on a thread of libpulse's own; what it reports reaches the owner's thread as
// queued calls. Without a sound server nothing is reported and nothing can be set.

#include <QObject>

#include <functional>
#include <memory>

class SoundServerWatch : public QObject {
    Q_OBJECT
public:
    enum Device { Speaker = 0, Microphone = 1 };
    // Volumes run from 0 (silent) to 65535 (the server's 100 %).
    static constexpr int VolumeMax = 65535;

    explicit SoundServerWatch(QObject *parent = nullptr);
    ~SoundServerWatch() override;

    // Connects to the server the environment names (PULSE_SERVER, else the user's own); false
    // when there is none. The first volumes follow as volumeChanged.
    bool start();
    void stop();
    bool connected() const;

    // The last volume the server reported for the device in use; false before the first report.
    bool volume(Device device, int *value) const;
    // Sets the volume of the device in use on the server (every channel alike).
    bool setVolume(Device device, int value);

signals:
    // The device's volume differs from the last one reported, set by whoever (parlex's own
    // setVolume is not reported back).
    void volumeChanged(int device, int value);
    // A sink or source appeared or went, or the default one changed.
    void devicesChanged();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A sound module as the first builds left it: no version handshake, only their one entry,
// which made the service straight away.
extern "C" __attribute__((visibility("default"))) void* brindal_create_sound_service() {
    return nullptr;
}

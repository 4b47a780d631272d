#pragma once

#include <cstdint>
#include <functional>

/** How the protocol and device-state objects reach the notification bus and the message
    thread. Every post goes through here, so no caller holds a state lock across a post by
    accident: the helpers take no lock of their own and must be called with none held.
*/
namespace protocolbus
{
/** Posts notification id with the given data on the bus. Message thread only. */
void post (int id, const void* data = nullptr, int size = 0);

/** Posts id with one byte of data (size 1). Message thread only. */
void postByte (int id, uint8_t value);

/** Posts id with a 32-bit int (size 4). Message thread only. */
void postInt (int id, int32_t value);

/** Runs task on the message thread after delayMs (the 1 ms hand-over of every checker).
    Any thread. */
void later (int delayMs, std::function<void()> task);

/** Runs task on the message thread as soon as it can (the neural-model hand-over).
    Any thread. */
void async (std::function<void()> task);

/** The usual hand-over delay, in ms. */
inline constexpr int handOverMs = 1;

} // namespace protocolbus

#pragma once

#include "models/ModelInfoRecord.h"

#include <mutex>

/** Called instead of the info callback when a ".nam" model could not be rendered into a tone
    image (memory ran out, or the model's output is silent or not finite), before the end
    callback that then only marks the end. info is the load's record; both pointers are valid
    only during the call. */
typedef void (*NamRenderFailedCallback) (const ModelInfoRecord* info, const char* reason);

/** The model-file loading module: turns ".nam" models (rendered into a tone image on the worker
    thread "Nam File Thread"), ".image" tone-image files and deep tone-image files into a
    ModelInfoRecord plus arrays of 1,024 floats, delivered through registered callbacks. All
    state is module-wide (one copy per process); the class only groups the functions.

    How a caller uses it (the model import page, outside programs through the exports):
    register the callbacks of a kind, then call its load function. false means no callback will
    be called for that load. ".image" and deep-image callbacks run on the calling thread before
    the call returns, info first. ".nam" callbacks run later on "Nam File Thread": info, then
    end; or, when the render fails, the failure callback and then the end callback alone (no
    info before it; zero filters, gain 0). A callback that touches the user
    interface or a device hands that work to the message thread itself.

    Callback slots are atomic; set them before the load that uses them. */
class PFileUtility
{
public:
    /** Loads a ".nam" file (NUL-terminated UTF-16 path) and starts rendering it; the model is
        read and warmed up on the calling thread. false for an empty path, any reader failure
        (no model is loaded afterwards), or while an earlier render is still running (that
        render's model and results are left alone). Any thread. */
    static bool loadNamFile (const char16_t* path);

    /** Decodes a 9,188-byte ".image" file and calls the image info and end callbacks before it
        returns. false (no callback) for a missing, unreadable or wrongly sized file. Any thread. */
    static bool loadImageFile (const char16_t* path);

    /** Decodes a 196,628-byte deep tone-image file: the deep info callback once, then the deep
        end callback once per used slot, before it returns. false (no callback) for a missing,
        unreadable or wrongly sized file or one with more than 11 used slots. Any thread. */
    static bool loadDeepImageFile (const char16_t* path);

    /** Callback setters; null clears a slot. Any thread. */
    static void setNamInfoCallBack (ModelInfoCallback callback);
    static void setLoadNamEndCallBack (ToneImageEndCallback callback);
    static void setLoadImageInfoCallBack (ModelInfoCallback callback);
    static void setLoadImageEndCallBack (ToneImageEndCallback callback);
    static void setLoadDeepImageInfoCallBack (ModelInfoCallback callback);
    static void setLoadDeepImageEndCallBack (DeepImageEndCallback callback);
    static void setNamRenderFailedCallBack (NamRenderFailedCallback callback);

    /** The tone-image block coding (1,024 floats to 1,148 and back). Any thread. */
    static void serializeData (const float* input, float* output);
    static void deserializeData (float* output, const float* input);

    /** The end of a render, on "Nam File Thread": delivers the result through the callbacks and
        lets the next load start. */
    static void threadEnd();

    /** True from a successful loadNamFile until the render's callbacks have returned. Any thread. */
    static bool isRenderRunning();

    /** Waits up to timeoutMs (negative: without limit) for a running render to end; true when
        none runs afterwards. Not from "Nam File Thread". */
    static bool waitForRender (int timeoutMs);

    /** Stops a running render without calling its callbacks, waits for the worker and unloads
        the model. The program calls it before it exits; a later load starts afresh. Not from
        "Nam File Thread". */
    static void shutdown();

    /** Guards nam::currentModel: held while a model is replaced and during the whole render.
        Whoever else runs the loaded model takes it too. Lock order: this, then
        capture::captureEngineMutex(). */
    static std::mutex& modelMutex();
};

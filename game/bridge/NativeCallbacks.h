#pragma once

// What the host app calls to report ad events, on any of its threads. The desktop host calls
// these functions directly; a Java host reaches them through the JNI exports of its activity
// class (NativeCallbacks.cpp). Each only queues work for the main
// thread, where it runs at the start of the next frame in the order it arrived. Without a
// director there is no game to tell, and the call is dropped.

namespace vantorelle {

// A banner finished loading: nothing to do, the host shows it.
void nativeBannerReady();
// A rewarded video became ready: WbAdsVideoDelegate::onReady on the main thread.
void nativeVideoReady();
// A video was watched to the end: WbAdsVideoDelegate::onCompleted on the main thread.
void nativeVideoReward();

}  // namespace vantorelle

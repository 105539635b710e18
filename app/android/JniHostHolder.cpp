/*
 * An owned host is destroyed only after the active host has been switched, and release leaves in
 * place an active host set by others.
 */
#include "app/android/JniHostHolder.h"

#include <utility>

#include "game/host/Host.h"
#include "game/host/JniHost.h"

JniHostHolder::JniHostHolder() = default;

JniHostHolder::~JniHostHolder() {
    release();
}

void JniHostHolder::install(JavaVM* vm) {
    auto next = std::make_unique<JniHost>(vm);
    setHost(next.get());
    m_host = std::move(next);
}

void JniHostHolder::release() {
    if (!m_host) return;
    if (&activeHost() == m_host.get()) setHost(nullptr);
    m_host.reset();
}

#pragma once
// Whether a PostedMessageEvent is one SendMessageTo delivers at this moment (sent, answered before
// it returns) rather than one queued by PostMessageTo: a step that holds back queued messages
// lets a sent one through.
class QEvent;

bool IsMessageBeingSent(const QEvent* event);

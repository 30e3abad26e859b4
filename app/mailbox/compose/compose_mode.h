#pragma once

// What a compose screen writes: a new message (also a continued server draft), a reply to the sender, a
// reply to everyone, or a forward.
enum class ComposeMode { newMessage, reply, replyAll, forward };

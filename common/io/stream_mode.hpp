// How a stream treats line ends: DOS text mode or bytes as they are.
//
// Text mode, writing: every LF goes out as CR LF.  Text mode, reading: CR
// LF comes in as LF (also where the pair straddles two buffer fills), a
// lone CR is kept, and the first 0x1A ends the input for good.  Binary mode
// passes every byte unchanged.
#ifndef KIT_STREAM_MODE_HPP
#define KIT_STREAM_MODE_HPP

namespace kit {

enum class stream_mode { text, binary };

}  // namespace kit

#endif

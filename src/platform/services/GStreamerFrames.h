// The pictures GStreamer's app sinks hand over, given to whatever shows them: the MCI
// devices' windows and the video windows' outputs both take the first plane's bytes,
// size and stride of a mapped frame.
#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdint>

namespace platform {

// Calls target->Present(data, width, height, stride) with the sample's picture; nothing
// when the sample has no picture that can be read.
template <class Target>
void PresentVideoSample(Target* target, GstSample* sample) {
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstVideoInfo info;
  if (caps == nullptr || buffer == nullptr || !gst_video_info_from_caps(&info, caps)) return;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return;
  target->Present(static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
                  GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
  gst_video_frame_unmap(&frame);
}

}  // namespace platform

// Tags of the editor's controls. The editor attaches its controls with these
// tags; the plug-in core finds a control by its tag on every use and keeps no
// pointer to it.
#pragma once

enum EControlTags : int
{
  kCtrlTagTitle = 0,
  kCtrlTagLoadButton,
  kCtrlTagExportButton,
  kCtrlTagStatus,
  kCtrlTagSampleName,
  kCtrlTagHeaderPanel,
  kCtrlTagWaveformCard,
  kCtrlTagRiserCard,
  kCtrlTagHitCard,
  kCtrlTagFooterPanel,
  kCtrlTagVersion,
  kCtrlTagMasterVolume,
  kCtrlTagMidiIndicator,
  kCtrlTagBpm,
  kCtrlTagStutterRate,
  kCtrlTagStutterDepth,
  kCtrlTagRiserTitle,
  kCtrlTagLush,
  kCtrlTagRiserLength,
  kCtrlTagFadeIn,
  kCtrlTagRiserRelease,
  kCtrlTagRiserVolume,
  kCtrlTagStretchQuality,
  kCtrlTagOfflineTitle,
  kCtrlTagHitTitle,
  kCtrlTagHitVolume,
  kCtrlTagDonateButton,
  kCtrlTagLogo,
  kCtrlTagMasterVolumeLabel,
  kCtrlTagMasterVolumeValue,
  kCtrlTagWaveform,
  kCtrlTagTransportBar,
  kCtrlTagPreviewPlay,
  kCtrlTagPreviewStop,
  kCtrlTagHitPreview,
  kCtrlTagDropTarget,
  kNumCtrlTags
};

static_assert(kCtrlTagSampleName == 4 && kCtrlTagDropTarget == 35, "tag values are fixed");

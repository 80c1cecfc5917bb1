# Seconds the longest test entries took in a full run on a loaded machine. CTest starts entries by
# falling cost, so these start first and a run from a clean build does not end waiting on one of
# them alone (an entry and its @xcb twin never run at once). A run in the same build folder
# replaces the figures with CTest's own measurements; a figure that is out of date only changes
# the order.
set(RZ_SUITE_COSTS
  SessionEnd@xcb 53  SessionEnd 41  HeldWorkFiles 36  HeldWorkFiles@xcb 34  DeliveryKill 31
  SampleAlbum 30  Sets/SetHostileRuns 25  PrintAlbum 24  HeaderEditing@xcb 23  LargePicture 22
  LayoutRun 22  DeliveryPictures 22  LayoutRoad@xcb 21  Sets/SetChecks 20  HeaderEditing 18
  TypedEntries 18  TypedEntries@xcb 18  DeliveryFailures 18  WorkFileRoad@xcb 17  AlbumRoad 17
  WorkFileRoad 16  PageStore 16  LayoutRoad 15  AlbumRoad@xcb 13)

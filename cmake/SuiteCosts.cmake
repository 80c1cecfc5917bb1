# Seconds each test entry took in a full run of the test command (scripts/measure-test-costs.sh
# writes the list from a run's measurements; measured at load 30-45 on 8 cores). The test command
# starts entries by falling cost, so the long ones start first and a run from a clean build does
# not end waiting on one of them alone (an entry and its @xcb twin never run at once). A run in
# the same build folder replaces the figures with its own for the order; the limits and the
# cutting below keep these.
#
# A suite that costs more than RZ_ENTRY_SECONDS is cut into entries of about that cost, and each
# measured entry may take RZ_ENTRY_LIMIT_FACTOR times its cost (at least RZ_ENTRY_MIN_LIMIT
# seconds) before it is called hung: room for a machine that is busy with other work (the test
# command runs fewer entries at once there). An entry not measured yet takes its @xcb twin's
# figure, or else keeps the run's own limit.
set(RZ_ENTRY_SECONDS 30)
set(RZ_ENTRY_LIMIT_FACTOR 8)
set(RZ_ENTRY_MIN_LIMIT 120)
set(RZ_SUITE_COSTS
  SessionEnd 178 SessionEnd@xcb 166 SampleAlbum 121 MagnifierSession@xcb 87 HeldWorkFiles 85
  HeldWorkFiles@xcb 85 MagnifierSession 69 DeliveryPictures 130 LargePicture 53 LargeBmp 2
  Sets/SetHostileRuns 53 PaneFixture 57 WorkFilesLeadOut 45 PictureFileCheck 44 LayoutRoad@xcb 40
  LayoutRoad 38 DeliveryKill 36 PrintAlbum 108 TypedEntries 33 TypedEntries@xcb 33
  HeaderEditing@xcb 32 LayoutPrograms 38 AlbumRoad 31 AlbumRoad@xcb 30 HeaderEditing 30
  RealInputMethodRoad 135 InputMethodRoad@xcb 105 InputMethodRoad 90
  SessionEndDuringImport@xcb 30 SessionEndDuringJobs@xcb 45
  StoppedImportRoad 20 StoppedImportRoad@xcb 20 Ways/SharedWorkDay 7 Ways/SharedWorkDay@xcb 7 StartOnASlowDisk 6
  Ways/KilledImport 4 Ways/KilledImport@xcb 6 ImportEndRoad 4 ImportEndRoad@xcb 5 Ways/UnwritableBackup 4
  Ways/UnwritableBackup@xcb 4 StartOnASlowDisk@xcb 3
  Shares/EarlierBuildsWork 4 Shares/EarlierBuildsWork@xcb 5 Shares/KilledHolder 5 Shares/KilledHolder@xcb 5
  Sets/SetChecks 30 OleItemFiles 28 RoadDataLink 28 SmallImageRule 27 WorkFilesLeadOut@xcb 27
  DeliveryFailures 26 SessionEndAsClose@xcb 24 SetFullDisk 23 PastedPhotos 22 PastedPhotos@xcb 22 SetImportRoad 22
  PhotoDetailDlg 21 PrintRoad 32 PrintRoad@xcb 32 ProviderFiles 21 SetKill 21 SetMedia 21
  NewWorkRoad 20 WorkDayRoad@xcb 20 BatchCreation 19 FolderImportMemory 34 SetImportRoad@xcb 19
  AlbumJoins 18 SetHostile 18 AlbumLink 17 BuildingWorks 17 DrawingPhotoRoad 17
  ImportOnAFillingDisk 17 ImportOnAFillingDisk@xcb 17 NewWorkRoad@xcb 17
  SetImportRoad/DamagedIndexRoad 17 SetImportRoad/DamagedIndexRoad@xcb 17 StandardChangeRoad@xcb 17
  LimitedMemoryRoad 17 LimitedMemoryRoad@xcb 15
  DrawAlbum 16 PageStore 16 Panel 16 PhotoDetailUndo 16 TrashRoad@xcb 16 AlbumEditing 15
  AlbumModeScreens 15 DrawingPhotoRoad@xcb 15 FolderImport 15 FrameExchange 15 PageCopy 15
  Panel@xcb 15 Placement 15 StandardChangeRoad 15 TrashRoad 15 WorkDayRoad 15 CustomFolderEdit 14
  DeliveryOutputDialog 14 FirstDays@xcb 14 FrameExchange@xcb 14 IndexMendRoad 14 IndexMendRoad@xcb 14 Ways/UnmendableIndexRoad 5 Ways/UnmendableIndexRoad@xcb 5
  Shares/PreviousBuildServerJournal 3 Shares/PreviousBuildServerJournal@xcb 3 Shares/UnreadServerJournal 11 Shares/UnreadServerJournal@xcb 11
  LargeProgressive 14
  PhotoFolderListing 14 PictureWhole 14 SetPictures 14 FirstDays 13
  PhotoListCommands 13 PhotoRegistrar 13 RiverRoutePage 13 SampleAlbumView 13 AlbumBatchRoad 12
  BatchRun 12 Editor 12 PhotoListView 12 SetImportRoadDrawings@xcb 12
  ShippedEditions/SetRoundTrip 12 XmlDataLink 12 AlbumBatchRoad@xcb 11 CutScan 11 FacilityPage 11
  ImportSummaryRoad 11 LinkRun 11 PrintPageChoiceRoad@xcb 11 SampleWorkRoad 11
  SetImportRoadDrawings 11 SetImportRoadTitles@xcb 11 UprightOutputsRoad 11 AlbumOpenDialog 10
  AsBuiltPasteRoad 10 CloseSaveLastCommit@xcb 10 ImportFolderKills 10 ImportSummaryRoad@xcb 10
  LargePhotoEdit 50 NewWork 10 NewcomerRoad@xcb 10 PastedText@xcb 10 PhotoFileImport 10
  PortraitPhotosRoad 10 PrintPageChoiceRoad 10 RoadTools@xcb 10
  StandardChange.KilledAtEachStepLeavesTheWorkOnOneStandardWhole 10 StartUp 10
  WindowManagerRoad@openbox-1600x1000 10 WindowManagerRoad@openbox-1920x1080 10 WorkFileCopies 10
  WorkFileCopies@xcb 10 AlbumClip 9 BlackboardImport 9 CloseSaveLastCommit 9 DamagedAlbum 9
  DeliveryDisk 9 FirstDayWindows@openbox-1366x768 9 ImportFolderSaves 9 Insert 9 PastedText 9
  PhotoChecks 9 PortraitPhotosRoad@xcb 9 ProgramTexts 9 RoadTools 9
  TextEditing 9 TreePanes 9 WindowManagerRoad@openbox-1366x768 9 AsBuiltPasteRoad@xcb 8
  Cases/RegisterIndex 8 Editing@xcb 8 Editor@xcb 8 EmbeddedObjects 8 HeaderDialogs 8
  HeaderTableDialog 8 NewcomerRoad 8 OldDataTakeover 8 PaneTest 8 PartialZoom 12 PhotoDrop@xcb 8
  PictureDecoding 8 ProgramTexts@xcb 8 ProviderPictures 8 RoadTakeover 8 SessionEndOnABigWork 8
  SharedWork 11 SharedWork@xcb 11 StartOnABusyDisk 8 UprightOutputsRoad@xcb 8 WorkFileRoad@xcb 8
  AlbumNotYetCreated 7 AlbumNotYetCreated@xcb 7 AsBuiltPasteScreen 7 AutoSaveAlbum 7
  BlackboardApply 7 DetailTextCommands 7 DrawOnPhoto 7 LocationFacilityPage 7 MainProgram 7
  NewAlbumProgram 7 OrdererContractorPage 7 PhotoDetailDrawings 7 RecordsetRows 7
  SessionEndAsClose 7 SessionEndOnABigWork@xcb 7 SetCompleteness 7 TypedNewWork 7 TypedNewWork@xcb 7
  TypedUnnamedWork 7 TypedUnnamedWork@xcb 7 WorkFileRoad 7 WorkInfoSheet 7 WorkTitlePage 7
  AlbumClipboard 6 AlbumSort 6 CategoryCommands 6 CommandPromptsRoad@xcb 6 CopiesOnTheirWay@xcb 6
  CustomTreeSetup 6 DatabasesClosedRoad@xcb 6 DetailTextLink 6 Editing 6 FrameCommands 6
  ImportOfAPipe@xcb 6 ImportPlacement 6 InstalledPrograms 6 InstalledPrograms@xcb 6
  LayoutProgramRun@xcb 6 PhotoDrop 6 PhotoNecessaryFlags 6
  SampleAlbumProgram 6 SetDrawings 6 SetImportRoadTitles 6 SetRefused 6
  StandardChange.ShorteningAsksAndCutsAsAnswered 6 StartOnABusyDisk@xcb 6 UserRoad@xcb 6
  CommandPromptsRoad 5 Conversion 5 CopiesOnTheirWay 5 CustomFilingDrop 5 DatabasesClosedRoad 5
  DeliveryCommands 5 DeliveryVolumes 5 EditorMagnifier@xcb 5 HeaderElements@xcb 5 HeaderKeys@xcb 5
  HeaderPrint 5 ImportOfAPipe 5 LayoutUtil 5 LayoutWait@xcb 5 PageIndex 5 PaperMouseTest@xcb 5
  PhotoChains 5 PhotoImportCommands 5 PhotoSideTables 5
  Points/OldDataTakeoverKilled.AtTheNextStartTheTakeoverEnds/3 5 RemarksPage 5 RoundingCommand@xcb 5
  SortTreeModes 5 StandardChange.ALeftOverFolderIsClearedButAPendingChangeIsKept 5
  StandardChange.CommandKeepsTheOldStandardUnlessTheChangeIsWhole 5
  StandardChange.ValuesTheNewItemCannotTakeAreKeptRowByRow 5 StoppedTools@xcb 5 ViewModes 5
  WorkDetailPage 5 XmlLinks@xcb 5 AlbumDatabases 4 Cache 4 CategoryFolderEdit 4 DeliveryOrders 4
  ExifDateBulkSetter 4 FacilityGridPage 4 FirstKeys 4 FirstKeys@xcb 4 FirstSessionDiscard@xcb 4
  FirstStart 4 FirstStart@xcb 4 HeaderContent/KilledInTheEditor 4
  HeaderContent/KilledInTheEditor@xcb 4 HeaderKeys 4 HeaderProperties 4 HeaderProperties@xcb 4
  KnownStandard 4 LayoutProgram 4 LayoutProgramRun 4 LayoutWait 4 Library 4 Library@xcb 4
  LocationGridPage 4 MagnifierWindow@xcb 4 Model@xcb 4 PhotoDatabaseSchema 4 PhotoDetailFileStore 4
  PhotoFiling 4 PhotoItemStore 4 PhotoItemUpdater 4 PhotoMove 4 PictureSource 4
  Points/OldDataTakeoverKilled.AtTheNextStartTheTakeoverEnds/2 4 ProviderPhotos 4
  RepresentativePhotoBulk 4 Search 4 SheetDialog@xcb 4 ShippedEditions/DeliveryEdition 4
  StandardChange.KeptValuesSurviveSeveralChangesAndComeBack 4 StoppedTools 4 TextFixture 4
  TextItemPage 4 TreeCommands 4 TypingInDialogs@xcb 4 UserRoad 4 AnimateWaitDialog 3
  CheckResultList 3 Chooser@xcb 3 ConstructionSchema 3 DataCheckResultDlg 3 DateCommands 3
  DateFolderEdit 3 DeliveryDrawings 3 DeliveryNaming 3 DocumentPreferences 3 DragToTree 3
  EditingSession@xcb 3 ExplorerBeside 3 FirstSessionDiscard 3 HeaderElements 3 HeaderStore 3
  HeaderStore@xcb 3 ImportFolderArguments 3 JetSql 3 Magnifier@xcb 3 MagnifierWindow 3 Model 3
  NoWorkOpen@xcb 3 OldDataTakeoverLinked 3 PaperMouseTest 3 PhotoDeleter 3 PhotoDetailFileTimes 3
  PhotoEditWindow 3 PhotoFolderMatch 3 PhotoItemSaver 3 PlacementAtStart 3 PointCommands 3
  PointFolderEdit 3 Points/OldDataTakeoverKilled.AtTheNextStartTheTakeoverEnds/0 3
  Points/OldDataTakeoverKilled.AtTheNextStartTheTakeoverEnds/1 3
  Points/OldDataTakeoverKilled.AtTheNextStartTheTakeoverEnds/5 3 Rebuild 3 RecentWorks 3
  RecentWorks@xcb 3 ReferenceFigures 3 RegistrySettings 3 SavedHeader/HeaderSavedInTheEditor@xcb 3
  SheetDialog 3 SheetSettings 3 SheetSettings@xcb 3 SlotDialogs@xcb 3
  StandardChange.ShippedEditionsCarryEveryValueBothWays 3
  StandardChange.UnchangedItemsCarryTheirRowsAndTheNewDefaults 3 StoreFixture 3
  TreeOrderPhotoCache 3 TreePhotoNavigator 3 TreeTemplate 3 TypingInDialogs 3 WorkInfoCommand 3
  WorkInfoShots 3 WorkTypeSet 3 XmlLinks 3 ZaVE 3 Album 2 AlbumChooserDlg 2 AlbumTables 2
  AppCommands 2 AppPool 2 CameraMemo 2 Chooser 2 CodeTables 2 CsvFile 2
  DeliveryCommandsBuildingWorks 2 DrawingTitle 2 EditingSession 2 EditorMagnifier 2
  FileCommands@xcb 2 FileDialogs 2 FileUtils 2 FontScripts 2 FontScripts@xcb 2 FreeTextEditing 2
  FreeTextEditing@xcb 2 GridPageShots 2 HeaderEdit@xcb 2 HeaderGeometry@xcb 2 ImportFolderDrawings 2
  InstanceProtocol 2 LayoutRecordset 2 LayoutRun@xcb 2 LayoutServerOnOwnDisk 2 Libraries 2
  LocationRangePage 2 Magnifier 2 NGStringPage 2 NoWorkOpen 2 OldAlbumConvert 2 PhotoDeletion 2
  PhotoEraser 2 PhotoItemPaneFiling 2 PhotoListLoader 2 PhotoSaveAsideStoreTest 2 PipeSentry 2
  PlacingRun 2 PlainText 2 Points/OldDataTakeoverKilled.AtTheNextStartTheTakeoverEnds/4 2
  PreferenceSheet 2 ProportionalSplitter 2 Quorlan 2 RecordsetTest 2 Refiling 2 RoundingCommand 2
  RunningMainWindow 2 SavedHeader/HeaderSavedInTheEditor 2 ShippedHeaders@xcb 2 SlotDialogs 2
  SmallDialogs@xcb 2 SortTreeTitleLink 2 StandardSelectDlg 2 TreeDatabases 2 TreeItemMap 2
  ViewModesBuildingWorks 2 WindowManagerRoad@xcb 2 WorkPhotoStore 2 XmlDocument 2 XmlLinkDialogs 2
  AlbumArchive 1 AlbumDatabase 1 AlbumDocumentConversion 1 AlbumDocumentNotices 1
  AlbumDocumentPrefix 1 AlbumRecordStream 1 AlbumSet 1 AlbumSettingsFile 1 AlbumStores 1
  AlbumThumbStatic 1 AlbumViewGeometry 1 AsBuiltPasteSettingsDlg 1 AsBuiltPasteTest 1 AsBuiltRows 1
  AuthenticityChecker 1 BackupDatabaseFile 1 BlackboardDialog 1 BlackboardLink 1 BlackboardLinkDlg 1
  BlackboardReader 1 BlackboardRecord 1 BrightnessDialog 1 CategoryCsv 1 CheckTree 1 ChooserKeys 1
  ChooserKeys@xcb 1 CodeSelectDlg 1 CommandRouter 1
  Compaction.AFileMadeAfterTheStopGivesWayToTheOriginal 1
  Compaction.AnEarlierBuildsStoppedCompactionIsPutRightByWhatItsFilesHold 1
  Compaction.CopiesTakenTogetherEachReplaceTheirTargetWhole 1
  Compaction.CopyIsConsistentAndReplacesTheTarget 1 Compaction.FailureRestoresTheOriginal 1
  Compaction.FilesUnderItsNamesThatNoRunRecordedAreKeptAsideNeverOverTheFile 1
  Compaction.FullDiskLeavesTheOriginal 1 Compaction.KilledRunIsRepairedBeforeTheFileIsMadeOrOpened 1
  Compaction.ShrinksAndKeepsTheData 1 Compaction.TheCompactedFileKeepsTheModeAndGroupOfTheOriginal 1
  ConstructionValueDlg 1 ConstructionValues 1 CopyToAlbumDialog 1 Cp932 1 CsvFieldSplitter 1
  CsvSplitter 1 CustomDialogs 1 CutScan.TakesTheRoadNamed 1 DaoTable 1 DatabaseWriteLog 1
  DatePicker 1 DecodeBudget 30 DefinitionList 1 DeliveryItemTree 1
  DeliveryMany.MorePhotosThanA16BitCount 1 DeliveryRecordMap 1 DibPicture 1 DibStatic 1
  DrawingTitleHandOver 1 EditElements 1 EditModeSelect 1 ElementCreation 1 ElementDrag 1
  ElementResize 1 EnlargedCopy 1 EventGrid 1 ExifLossWarning 1 ExplorerLauncher 1
  ExplorerLauncherTest 1 ExternalMediaConfirmDlg 1 ExternalMediaEntries 1 ExternalMediaReaders 1
  FileChangeJournal 1 FileCommands 1 FileFindEx 1 FileOperation 1 FilePath 1 FileUtil 1
  FilesLeftWhole 1 FixedPictureFiles 1 FixedPictureName 1 FixedPictureName@xcb 1 FlexGridCalls 1
  FolderName 1 FolderPathEditTest 1 FormatCategoryQuery 1 FormatCategoryTable 1 FrameMoves 1
  FrameReplication 1 FrameResize 1 GridScreenshot 1 GuidelineSelectDlg 1 HashCheckConfirmDlg 1
  HashCheckLibrary 1 HashCheckResultDlg 1 HeaderEdit 1 HeaderGeometry 1 HeaderIbusRoadChild 1 HistoryCombo 1
  IbusRoadChild 1 ImageButton 1 ImageCommentsTest 1 IndexRebuild 1 InputChecker 1 InputDataKeys 1
  ItemDefinitionTable 1 ItemValueText 1 JetDate 1 JetSqlThroughEngine 1 JpegDecode 1 JpegHeader 1
  KeyValueText 1 Kinds/DamagedFile 1 LaunchPath 1 LayoutClipboard 1 LayoutDbErrorText 1
  LayoutIbusRoadChild 1 LayoutRun 1
  LayoutUndoStore 1 Lead 45 LineSettings 1 ListViewEx 1 MagnifierExchange 1 MagnifierGeometry 1
  MagnifierUndo 1 MakeLayoutDb 1 MakeSqlString 1 MakerControls 1 MarkListCtrl 1 MessageBox 1
  MessageText 1 MoveConfirm 1 NameInput 1 NewWorkRoad.FirstSession 1 NewWorkRoad.FirstSession@xcb 1
  NewWorkRoad.NewAlbumKilledBeforeItsInformationFile 1
  NewWorkRoad.NewAlbumKilledBeforeItsInformationFile@xcb 1 NumEdit 1 OldAlbumConversion 1
  OldAlbumIndexFile 1 OldData 1 OldDataMove 1 OldDataStandard 1 OleFixture 1 OleItemGeometry 1
  OleObjectFile 1 OleObjectItem 1 OtherLocks 1 OwnJournal.AJournalOfAnotherFileIsSetAsideUnplayed 1
  OwnJournal.APipeOrFolderAtTheJournalsNameIsSetAsideUnopened 1
  OwnJournal.OnlyTheJournalOfThisLayersOwnStoppedCommitIsPlayed 1
  OwnJournal.TheFilesOwnStoppedTransactionIsRolledBackWhoeverLeftIt 1 PageFonts 1 PageHitRegions 1
  PageRangeText 1 PaneNotices 1 PanelLists 1 PanelLists@xcb 1 PhotoCheckSettings 1 PhotoDataBase 1
  PhotoEditHistory 1 PhotoEditPathsTest 1 PhotoFolderTrash 1 PhotoFolders 1 PhotoImageEdit 1
  PhotoInfoBulkCopyDlg 1 PhotoInfoChecker 1 PhotoItemInputCheck 1 PhotoItemRows 1 PhotoRows 1
  PhotoTextRecords 1 PhotoTextRows 1 PictureData 1 PictureFile 1 PictureStates 1
  Points/KilledInCommit.FilesStayAtOneSave/after_the_commit_point 1
  Points/KilledInCommit.FilesStayAtOneSave/all_files_written_and_synced 1
  Points/KilledInCommit.FilesStayAtOneSave/first_file_written 1
  Points/KilledInCommit.FilesStayAtOneSave/first_journal_write 1
  Points/KilledInCommit.FilesStayAtOneSave/second_file_half_written 1
  Points/KilledInCommit.FilesStayAtOneSave/super_journal_being_deleted 1
  Points/KilledInCommit.FilesStayAtOneSave/super_journal_written 1
  Pool.AFileMadeAnewLeavesTheCopiesOfTheLostOne 1 Pool.AFileUnchangedSinceItsCopyIsCopiedOnce 1
  Pool.AFullDiskDuringTheSaveFailsAndLeavesTheLastSave 1 Pool.AKillBeforeTheSaveLeavesTheLastSave 1
  Pool.AnInterruptedCompactionIsRepairedBeforeOpening 1 Pool.BadFilesAreRefusedAndLeftAsTheyWere 1
  Pool.CloseAllEndsTheWorkAndTheNextOneBeginsAfresh 1
  Pool.CommitAndSettleTiesTheFileStoreToTheCommit 1 Pool.CompactionResultsAndFailures 1
  Pool.CopiesTakenTogetherAreEachWholeAndKeptWhileTheirFileIsUnchanged 1
  Pool.DestructionDiscardsWhatWasNotSaved 1
  Pool.HalfWrittenSafetyCopiesOfAKilledRunGoWithTheNextOpening 1
  Pool.HoldersOfClosedDatabasesTakeTheFileAgainOrAreRefused 1
  Pool.OneDatabasePerFileWhateverTheSpelling 1 Pool.OpeningCompactsTheFile 1
  Pool.ReopenedAfterSaveGivesExactlyWhatWasWritten 1 Pool.SaveAndDiscardCoverEveryFileAtOnce 1
  Pool.TheEnginesFileLimitGivesNull 1 PoolWithoutWork 1 PreferenceCommand 1 PreviewLabels 1
  ProcessWait 1 ProfileIni 1 ProgressDialog 1 QtTranslations 1 QuorlanCatalogue 1 RatioRectTracker 1
  RecordEquality 1 RecordStream/0 1 RecordStream/1 1 RecordStream/10 1 RecordStream/11 1
  RecordStream/12 1 RecordStream/13 1 RecordStream/14 1 RecordStream/15 1 RecordStream/2 1
  RecordStream/3 1 RecordStream/4 1 RecordStream/5 1 RecordStream/6 1 RecordStream/7 1
  RecordStream/8 1 RecordStream/9 1 RecordStreams 1 Records 1 RecordsetEx 1 RecordsetInWorkspace 1
  RecordsetRequery 1 RecordsetWrites 1 Registry 1 RegistryPath 1 RegularFile 1 RowPaneTest 1
  RowSpan 1 RtfText 1 Run 1 SafetyCopies 1 Savepoint 1 Schema 1 SetValueCheck 1 ShadedBitmap 1
  ShippedCatalogue 1 ShippedCheckNg 1 ShippedCodeTables 1 ShippedDeliveryXml 1 ShippedHeaders 1
  ShippedItems 1 ShippedStandards 1 ShippedTemplates 1 SmallDialogs 1 SpreadSheetCalls 1
  StandardCatalogue 1 StandardList 1 StandardShortenDlg 1 StorageForm 1 SvgPreview 1 Text 1
  TextAreaCaption 1 TextItemDrawing 1 TextItemEngine 1 ThumbnailRenderer 1 ThumbnailWorker 1
  ToolbarImages 1 TreeFolders 1 TreeTablesInPool 1 TwoProgramsOnOneFolder 1 TypedGrid 1
  UserCommonDB 1 WaitProgressDialog 1 WaitWindow 1 WaitWindow@xcb 1 WebBrowser 1 WindowKeysFirst 1
  WindowManagerRoad 1 WindowPlacement 1 WorkCheckFixture 1
  Workspace.ATransactionGivenUpOnAFullDiskBeginsAgain 1
  Workspace.AWritersLockIsToldFromOutsideAndFromWithin 1 Workspace.CommitAndRollbackCoverEveryFile 1
  Workspace.DeadSuperJournalGoesUnlessAJournalMayNameIt 1
  Workspace.FileOpenedDuringTransactionJoinsIt 1 Workspace.FullDiskDuringCommitLeavesLastSave 1
  Workspace.LockedAndBadFilesAreRefused 1 Workspace.SameFileTwiceIsOneFile 1
  Workspace.SaveWithEveryFileClosedAndReopened 1 Workspace.TheEngineKeepsNoMemoryStatistics 1
  Workspace.TooManyFilesIsAClearError 1
  Workspace.WithoutItsAnchorFolderItAnchorsInTheRunsOwnDataFolder 1 XmlLinkItems 1 XmlLinkLines 1
  ZaVELocalBook 2 ZaVEServerClock 1 ZoomPagesDialog 1 source_chained_arg 1 source_file_layer_open 1
  scripts_run_entries 14 source_readme_paragraphs 1 source_screen_loaders 1)

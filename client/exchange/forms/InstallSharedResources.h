#pragma once
// Shared resources in the main window: the owner's "SearchResCMD" and "DownLoadCMD" handlers on
// the command server (over the local library), the search and the download tasks with their two
// tabs for the library page, and their end at closing (running searches and downloads get a
// bounded time; a download stopped by the closing stays paused). Needs DataM and InstallExchange
// before it.

#include <QString>

#include <functional>

class DownloadTaskTab;
class ResourceSearchTab;
class TmainFrm;

struct SharedResourceOptions {
    quint16 commandPort = 9235;  // the colleagues' port
};

void InstallSharedResources(TmainFrm &frame, SharedResourceOptions options = {});

// The tabs for the library page, made with the page (Panel12) when they are not yet; null before
// InstallSharedResources. `showDownloads` is what switches the page to the "Download Task" tab.
ResourceSearchTab *resourceSearchTab();
DownloadTaskTab *downloadTaskTab();
void SetShowDownloads(std::function<void()> show);

#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

namespace tabulex::ui {

using TRenderPage = std::function<void(QWidget& window, const std::filesystem::path& file)>;

//! Walks each wizard kind over the published database, table first, and renders every page
//! (and the Select Convert Type dialog) into out; the run page after its run. False when a
//! wizard failed (the reason is printed).
bool RenderWizardPages(const std::filesystem::path& out, const std::string& table,
                       const TRenderPage& render);

} // namespace tabulex::ui

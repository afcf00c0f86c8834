// The format page's choice between exact values and the grid's display form: offered with the CSV
// options only, and written into the export's options.
#include "transfer/ExportController.h"
#include "transfer/ExportFormatViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <gtest/gtest.h>

namespace
{

TEST(ExportFormatPage, DisplayFormIsAChoiceOfTheCsvOptions)
{
    ExportController controller(nullptr);
    controller.reset();
    ExportFormatViewController page;
    page.setExportController(&controller);
    page.view()->show();
    EXPECT_FALSE(controller.exportOptions().valuesAsDisplayed) << "exact values unless asked";

    controller.setSelectedFormat("csv");
    page.updateInterface();
    ASSERT_TRUE(page.valuesAsDisplayed()->isVisibleTo(page.view()));
    EXPECT_FALSE(page.valuesAsDisplayed()->isChecked());
    page.valuesAsDisplayed()->click();
    EXPECT_TRUE(controller.exportOptions().valuesAsDisplayed);

    controller.setSelectedFormat("xlsx");
    page.updateInterface();
    EXPECT_FALSE(page.valuesAsDisplayed()->isVisibleTo(page.view())) << "a workbook is always exact";
}

} // namespace

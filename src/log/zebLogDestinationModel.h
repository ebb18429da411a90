#pragma once

#include "zebLogDestination.h"

class zebLogModel;
class zebLogDestinationModelPrivate;

// Appends each line as a new last row of a log model. Lines finished on
// another thread than the model's are handed over by a queued call.
class ZEBLOG_EXPORT zebLogDestinationModel : public zebLogDestination
{
public:
    explicit zebLogDestinationModel(zebLogModel *model);
    ~zebLogDestinationModel() override;

    void write(const QString &line) override;

private:
    Q_DISABLE_COPY(zebLogDestinationModel)
    zebLogDestinationModelPrivate *d;
};

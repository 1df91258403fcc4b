#include "app/PlayerLayout.h"

#include <cwctype>
#include <string>

#include "layout/QmCell.h"

namespace PlayerLayout {

namespace {

// Cells are named by a path from the root: names of named cells, or child indices.
struct Split {
    const wchar_t* cell;
    const wchar_t* layout;
};

struct Placement {
    Part part;
    const wchar_t* cell;
    const wchar_t* placement;
};

constexpr Split kSplits[] = {
    {L"", L"row(Title(21),Frame(*))"},
    {L"Frame", L"col(BorderLeft(5),Middle(*),BorderRight(5))"},
    {L"Middle", L"row(Menu(80),Main(*),Footer(100),Tip(20),BorderBottom(5))"},
    {L"Menu", L"col(5,*,5)"},
    {L"Main", L"col(5,*,260,5)"},
    {L"Footer", L"col(5,*,0.43,5)"},
    {L"Footer/1", L"row(0.5,0.5)"},
    {L"Footer/1/0", L"col(30, 30, 0.7, *)"},
};

constexpr const wchar_t* kMenuCell = L"Menu/1";

constexpr const wchar_t* kMenuPlacements[kMenuButtons] = {
    L"name=xiaogushi,inside=true,pos=atLeft,mx=0",
    L"name=chengyu,anchor=xiaogushi,inside=false,pos=atRight,mx=3",
    L"name=tonghua,anchor=chengyu,inside=false,pos=atRight,mx=3",
    L"name=shenhua,anchor=tonghua,inside=false,pos=atRight,mx=3",
    L"name=zhongwenerge,anchor=shenhua,inside=false,pos=atRight,mx=3",
    L"name=zhongwentongyao,anchor=zhongwenerge,inside=false,pos=atRight,mx=3",
    L"name=xuegushi,anchor=zhongwentongyao,inside=false,pos=atRight,mx=3",
    L"name=xuepinyin,anchor=xuegushi,inside=false,pos=atRight,mx=3",
    L"name=baikechangshi,anchor=xuepinyin,inside=false,pos=atRight,mx=3",
    L"name=yizhiyouxi,anchor=baikechangshi,inside=false,pos=atRight,mx=3",
    L"name=shuxueyouxi,anchor=yizhiyouxi,inside=false,pos=atRight,mx=3",
    L"name=yuwenyouxi,anchor=shuxueyouxi,inside=false,pos=atRight,mx=3",
    L"name=youeryingyu,anchor=yuwenyouxi,inside=false,pos=atRight,mx=3",
    L"name=yingwenerge,anchor=youeryingyu,inside=false,pos=atRight,mx=3",
    L"name=mianzeshengming,anchor=yingwenerge,inside=false,pos=atRight,mx=3",
};

constexpr Placement kPlacements[] = {
    {Part::TitleBack, L"Title", L"inside=true,fill=true"},
    {Part::Logo, L"Title", L"name=logo, inside=true, fill=false, pos=atLeft, mx=5"},
    {Part::Title, L"Title", L"inside=false, fill=false, anchor=logo, pos=atRight, mx=2"},
    {Part::BorderLeft, L"BorderLeft", L"inside=true,fill=true"},
    {Part::BorderRight, L"BorderRight", L"inside=true,fill=true"},
    {Part::Movie, L"Main/1", L"inside=true,fill=true"},
    {Part::List, L"Main/2", L"inside=true,fill=true, pos=atLeft, mx=5"},
    {Part::Mute, L"Footer/1/0/0", L"name=mute,inside=true, pos=atLeftTop, my=15"},
    {Part::Play, L"Footer/1/0/1", L"name=play, inside=true, pos=atLeftTop, my=15"},
    {Part::Slider, L"Footer/1/0/2", L"name=slider,inside=true,fill=false, pos=atLeftTop, my=15"},
    {Part::Link1, L"Footer/1/1", L"inside=true, fill=false,pos=atLeft"},
    {Part::Link2, L"Footer/2", L"inside=true, fill=false,pos=atRight, mx=10, my=15"},
    {Part::Tip, L"Tip", L"inside=true,fill=false,pos=atLeftTop, mx=10"},
    {Part::BorderBottom, L"BorderBottom", L"inside=true,fill=true"},
};

QmCell* Step(QmCell* cell, const std::wstring& segment)
{
    if (cell == nullptr || segment.empty())
        return cell;
    if (std::iswdigit(segment.front()))
        return cell->GetChild(static_cast<size_t>(std::stoi(segment)));
    return cell->FindCell(segment);
}

QmCell* FindPath(QmCell& root, const std::wstring& path)
{
    QmCell* cell = &root;
    size_t start = 0;
    while (cell != nullptr && start <= path.size()) {
        const size_t slash = path.find(L'/', start);
        const size_t end = slash == std::wstring::npos ? path.size() : slash;
        cell = Step(cell, path.substr(start, end - start));
        start = end + 1;
    }
    return cell;
}

}

void Apply(QmCell& root, const AttachFn& attach)
{
    for (const Split& split : kSplits)
        if (QmCell* cell = FindPath(root, split.cell))
            cell->Split(split.layout);
    for (const Placement& placement : kPlacements)
        attach(FindPath(root, placement.cell), placement.part, 0, placement.placement);
    // In order: each button is placed to the right of the one before it.
    for (int i = 0; i < kMenuButtons; ++i)
        attach(FindPath(root, kMenuCell), Part::MenuButton, i, kMenuPlacements[i]);
}

}
